#pragma once
// Writing a whole buffer to a file descriptor, for the places that write files themselves
// (a private new file renamed into place) rather than through QFile.

#include <QByteArray>

// Writes every byte of `bytes` to `fd`, going on after short writes and interrupted calls.
// False when a write fails; errno then says why.
bool writeWhole(int fd, const QByteArray& bytes);
