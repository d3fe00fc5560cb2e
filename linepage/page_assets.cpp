// SPDX-License-Identifier: GPL-3.0-or-later
#include "linepage/page_assets.h"

// Linear search of the embedded table for an exact path match; the first match wins.
const PageAsset *FindPageAsset(std::string_view path)
{
    for (std::size_t i = 0; i < PageAssetCount; ++i)
        if (PageAssetTable[i].path == path)
            return &PageAssetTable[i];
    return nullptr;
}
