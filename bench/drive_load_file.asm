; The file the drive benchmark loads over and over: 37,900 bytes at $1000,
; 150 disk blocks with the load address. The bytes vary so that the GCR
; stream does too.
        * = $1000
        .for i = 0, i < 37900, i += 1
        .byte (i * 73 + (i >> 8)) & $ff
        .next
