// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A report file appears whole or not at all: the bytes go to a hidden temporary file in the
// same folder, are flushed to the disk, and the file is then given its name. A reader, a file
// manager or a backup never sees half a file, and a failed write leaves nothing behind.
// Returns 0, or the errno of what failed.

enum class Existing
{
    Keep,   // the name must not exist yet (EEXIST otherwise): a report is never written over
    Replace // an existing file of the name is replaced, in one step
};

int WriteFileWhole(const std::string &path, const std::string &bytes, Existing existing);
