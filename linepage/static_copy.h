// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linepage/line_page_server.h"

#include <string>

typedef struct pg_conn PGconn;

// The page as files for a shared drive (tuner-cli line export): the page's own files and
// data.js, which holds every view as the server would answer it at this moment, the failed
// runs of each failing step and the history of each unit named there. A page opened from a
// file cannot ask a server, so it reads data.js instead; a unit the copy does not hold is
// said to be missing, never shown empty. Every view is read before anything is written: on
// *error (in the program's language) the folder is left as it was, or with some files
// written when the disk refused one (said so).
bool WriteStaticPage(PGconn *conn, const LinePageOptions &options, const std::string &folder,
                     long long *units, std::string *error);
