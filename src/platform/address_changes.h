#pragma once

// Whether the computer's network addresses changed (an interface came up or went down, an
// address was added or removed), as the kernel tells over a routing socket. The kernel queues
// the news as it makes the change, so asking before each use of what was read costs one system
// call and never misses a change made before.
class AddressChanges {
public:
    AddressChanges();
    ~AddressChanges();
    AddressChanges(const AddressChanges&) = delete;
    AddressChanges& operator=(const AddressChanges&) = delete;

    // False when the kernel's news cannot be had: the caller then reads again now and then.
    bool isWatching() const { return m_socket >= 0; }
    // Whether anything changed since the last call (or since the start, for the first).
    bool happened();

private:
    int m_socket = -1;
};
