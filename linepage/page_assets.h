// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

// The page's own files (web/: the page, its script and style, and uPlot with its licence),
// built into the program by embed_files.cmake: served and exported as they are, and never
// fetched from anywhere at run time.
struct PageAsset
{
    std::string_view path; // "index.html", "uplot/uPlot.iife.min.js"
    std::string_view contentType;
    std::string_view data;
};

extern const PageAsset PageAssetTable[];
extern const std::size_t PageAssetCount;

// The file at `path` (no leading slash); nullptr when the page has none there.
const PageAsset *FindPageAsset(std::string_view path);
