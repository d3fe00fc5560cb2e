// SPDX-License-Identifier: GPL-3.0-or-later
#include "linepage/static_copy.h"

#include "linepage/page_assets.h"
#include "text/words.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

using Json = nlohmann::json;

namespace {

// One view by its path, as the server answers it; false with *error when it failed.
bool View(PGconn *conn, const LinePageOptions &options, const std::string &path,
          const std::string &name, const std::string &value, Json *out, std::string *error)
{
    // The view is asked of LinePageApi as a request would be: the lambda gives value for the
    // parameter called name and an empty string for every other one.
    int status = 0;
    const std::string body = LinePageApi(
        conn, options, path, [&](const char *p) { return p == name ? value : std::string(); },
        &status);
    // Parsed without exceptions, so a body that is not JSON still reaches the error path, where
    // the raw body becomes the message.
    Json j = Json::parse(body, nullptr, false);
    if (status != 200) {
        *error = j.is_object() && j.contains("error") ? j["error"].get<std::string>() : body;
        return false;
    }
    *out = std::move(j);
    return true;
}

bool WriteFile(const std::filesystem::path &path, std::string_view data, std::string *error)
{
    // The stream state is checked only after close, so a failed write and a failed flush on close
    // both end up as the error.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data.data(), std::streamsize(data.size()));
    f.close();
    if (!f) {
        *error = TrFormat(Tr("%s could not be written: %s"), path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

bool WriteStaticPage(PGconn *conn, const LinePageOptions &options, const std::string &folder,
                     long long *units, std::string *error)
{
    // Keyed as page.js asks for them (getJson's key).
    Json data = Json::object();
    // Every view is fetched into data before any file is written, so a failing query leaves the
    // folder untouched.
    for (const char *path : {"api/words.json", "api/now.json", "api/yields.json", "api/pareto.json",
                             "api/charts.json"})
        if (!View(conn, options, path, "", "", &data[path], error))
            return false;
    std::set<std::string> serials;
    // Each failing step's runs go under "failures:<step>"; their serials are gathered in a set, so
    // a unit that failed several steps is fetched only once.
    for (const Json &step : data["api/pareto.json"]["steps"]) {
        const std::string name = step["step"].get<std::string>();
        Json &runs = data["failures:" + name];
        if (!View(conn, options, "api/failures.json", "step", name, &runs, error))
            return false;
        for (const Json &run : runs["runs"])
            serials.insert(run["serial"].get<std::string>());
    }
    for (const std::string &serial : serials)
        if (!View(conn, options, "api/unit.json", "serial", serial, &data["unit:" + serial], error))
            return false;
    *units = (long long)serials.size();

    std::error_code ec;
    const std::filesystem::path top(folder);
    // Creating the uplot subfolder makes the top folder as well.
    std::filesystem::create_directories(top / "uplot", ec);
    if (ec) {
        *error = TrFormat(Tr("The folder %s could not be made: %s"), folder.c_str(),
                          ec.message().c_str());
        return false;
    }
    for (std::size_t i = 0; i < PageAssetCount; ++i)
        if (!WriteFile(top / std::string(PageAssetTable[i].path), PageAssetTable[i].data, error))
            return false;
    // "</" escaped, so no text from the database can end the script early.
    std::string json = data.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Each "</" becomes "<\/", and the search resumes past the three characters written: "a</b"
    // becomes "a<\/b".
    for (std::size_t at = 0; (at = json.find("</", at)) != std::string::npos; at += 3)
        json.replace(at, 2, "<\\/");
    // data.js assigns the whole object to a global that the page reads instead of asking a server.
    return WriteFile(top / "data.js", "window.LINE_PAGE_DATA = " + json + ";\n", error);
}
