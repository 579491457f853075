# Installs the Debian packages the build needs when they are missing.
# Sourced by run.sh and test.sh: vrn_install_packages PKG...
vrn_install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
VRN_BUILD_PACKAGES=(g++ cmake make pkg-config libgtk-3-dev libsdl2-dev libxrandr-dev libx11-dev)
VRN_TEST_PACKAGES=(libgtest-dev xvfb xauth xdotool x11-apps libxtst-dev python3 clang libclang-rt-14-dev 64tass cc1541 cbmconvert cc65 sox ffmpeg imagemagick)
