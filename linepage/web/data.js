// SPDX-License-Identifier: GPL-3.0-or-later
// Served live, the page asks the server for its views (api/). tuner-cli line export writes
// this file with every view in it instead, for a copy opened from a shared drive.
