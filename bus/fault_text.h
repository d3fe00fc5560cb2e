// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// Pieces of the fault messages the bus backends give the user.

// The errno's symbolic name ("EACCES"): the same in every locale, and what one searches for.
// strerror() would follow the user's locale and its encoding, not necessarily UTF-8.
std::string ErrorName(int error);

// "ENXIO: No such device or address": the errno's name, which is the same everywhere and is
// what one searches for, then its text in the user's language (strerror), made valid UTF-8
// whatever the locale's encoding (PrintableUtf8).
std::string SystemErrorText(int error);

// Why a file could not be written, and what to do about it, for an errno of open or write:
// "the disk is full. Free some space or give a file on another disk", in the program's
// language (text/words.h). exampleName shows what a file name looks like, for the case of a
// folder given instead.
std::string FileWriteCause(int error, const std::string &exampleName);

// A device or file name as a message shows it: at most maxChars characters (UTF-8 code
// points), long ones cut in the middle with "…", so both the folder it starts in and the
// file name stay readable and a dialog never grows wider than the screen.
std::string ElidePath(const std::string &path, std::size_t maxChars = 60);
