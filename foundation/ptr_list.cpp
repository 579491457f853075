#include "foundation/ptr_list.h"

PtrList::PtrList() : head(nullptr), nodeCount(0) {}

PtrList::~PtrList() { clear(); }

int PtrList::add(void* item) {
    Node* node = new (std::nothrow) Node;
    if (!node) return 0;
    node->next = head;
    node->item = item;
    head = node;
    nodeCount++;
    return 1;
}

PtrList::Node* PtrList::nodeAt(int index) const {
    Node* node = head;
    for (int steps = nodeCount - 1 - index; steps > 0; steps--) node = node->next;
    return node;
}

void* PtrList::at(int index) const { return nodeAt(index)->item; }

int PtrList::insertAt(void* item, int index) {
    if (index >= nodeCount) return add(item);
    Node* node = new (std::nothrow) Node;
    if (!node) return 0;
    // The node holding index i comes before (nearer the head than) the one
    // holding i - 1, so linking the new node just after it gives it index i.
    Node* holder = nodeAt(index);
    node->item = item;
    node->next = holder->next;
    holder->next = node;
    nodeCount++;
    return 1;
}

int PtrList::remove(void* item) {
    // The oldest occurrence is the last one met from the head.
    Node** found = nullptr;
    for (Node** link = &head; *link; link = &(*link)->next)
        if ((*link)->item == item) found = link;
    if (!found) return 0;
    Node* node = *found;
    *found = node->next;
    delete node;
    nodeCount--;
    return 1;
}

void PtrList::clear() {
    while (head) {
        Node* next = head->next;
        delete head;
        head = next;
    }
    nodeCount = 0;
}
