// Singly linked list of item pointers, and the owning lists built on it.
//
// Nodes are linked from the newest to the oldest, but indexes count in
// insertion order: index 0 is the item added first. A plain PtrList does not
// own its items and cannot be copied (a copy would alias the items). An
// OwningPtrList<Item> deletes its items and copies them deeply, in the same
// order, with Item's copy constructor: StringList here; the breakpoint list,
// the display-mode list, the folder-entry lists and the others are made the
// same way by their owners.
#pragma once
#include <new>

#include "foundation/string.h"

class PtrList {
public:
    // ptr_list.cpp
    PtrList();
    ~PtrList();                                 // frees the nodes, never the items
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Appends item (index count() - 1); 0 and no change when no node can be had.
    int add(void* item);
    int count() const { return nodeCount; }
    // Item at index in insertion order; index must be 0 to count() - 1.
    void* at(int index) const;
    // The item takes index and the items from there move up by one; an index
    // at or beyond count() appends. Index must not be negative. 1, or 0 and no
    // change when no node can be had.
    int insertAt(void* item, int index);
    // Unlinks the node of the first (oldest) occurrence of item; 1 when found.
    int remove(void* item);
    // Unlinks every node; the items are left to their owner.
    void clear();

private:
    struct Node {
        Node* next;
        void* item;
    };
    Node* nodeAt(int index) const;  // walks count() - 1 - index nodes from the head

    Node* head;       // most recently added node, NULL when empty
    int nodeCount;

    template <class Item> friend class OwningPtrList;
};

// A PtrList that owns heap-allocated Items: destroying or clearing it deletes
// them, copying it copies every item (Item's copy constructor) in the same order.
template <class Item>
class OwningPtrList {
public:
    OwningPtrList() = default;
    OwningPtrList(const OwningPtrList& other) { copyFrom(other); }
    ~OwningPtrList() { clear(); }
    OwningPtrList& operator=(const OwningPtrList& other) {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }

    // Takes ownership of item (allocated with new); 0 when no node can be had,
    // and then the caller still owns it.
    int add(Item* item) { return list.add(item); }
    int insertAt(Item* item, int index) { return list.insertAt(item, index); }
    int count() const { return list.count(); }
    Item* at(int index) const { return static_cast<Item*>(list.at(index)); }
    // Unlinks and deletes item; 1 when it was in the list.
    int remove(Item* item) {
        if (!list.remove(item)) return 0;
        delete item;
        return 1;
    }
    // Deletes every item and node.
    void clear() {
        for (PtrList::Node* node = list.head; node;) {
            PtrList::Node* next = node->next;
            delete static_cast<Item*>(node->item);
            delete node;
            node = next;
        }
        list.head = nullptr;
        list.nodeCount = 0;
    }

private:
    // Walks the source from its head and appends each copy at the tail of the
    // chain being built, so the copy keeps the source's order and indexes.
    // A node that cannot be had ends the copy early (the system never meets it).
    void copyFrom(const OwningPtrList& other) {
        PtrList::Node** tail = &list.head;
        for (const PtrList::Node* node = other.list.head; node; node = node->next) {
            PtrList::Node* copy = new (std::nothrow) PtrList::Node;
            if (!copy) break;
            copy->item = new Item(*static_cast<const Item*>(node->item));
            copy->next = nullptr;
            *tail = copy;
            tail = &copy->next;
            list.nodeCount++;
        }
    }

    PtrList list;
};

// The owning list of Strings (command-line arguments, device names, menu lists).
using StringList = OwningPtrList<String>;
