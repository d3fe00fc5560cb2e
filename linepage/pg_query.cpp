// SPDX-License-Identifier: GPL-3.0-or-later
#include "linepage/pg_query.h"

#include <libpq-fe.h>

#include <cstdlib>

// A failed query leaves result_ empty, so size() reports no rows and loops over it do nothing.
int PgRows::size() const { return result_ ? PQntuples(result_.get()) : 0; }

bool PgRows::null(int row, int column) const
{
    return PQgetisnull(result_.get(), row, column) != 0;
}

// libpq gives a NULL field as an empty string, so text() returns "" for it and integer() and
// real() return 0; only null() tells these apart.
std::string PgRows::text(int row, int column) const
{
    return PQgetvalue(result_.get(), row, column);
}

long long PgRows::integer(int row, int column) const
{
    return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
}

double PgRows::real(int row, int column) const
{
    return std::strtod(PQgetvalue(result_.get(), row, column), nullptr);
}

std::optional<double> PgRows::maybeReal(int row, int column) const
{
    if (null(row, column))
        return std::nullopt;
    return real(row, column);
}

void RunCommand(PGconn *conn, const char *sql, std::string *error)
{
    // Cleared first so callers can test *error alone; only the first line of libpq's message is
    // kept.
    error->clear();
    PGresult *result = PQexec(conn, sql);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        const std::string message = PQerrorMessage(conn);
        *error = message.substr(0, message.find('\n'));
    }
    PQclear(result);
}

PgRows RunQuery(PGconn *conn, const std::string &sql, const std::vector<std::string> &params,
                std::string *error)
{
    error->clear();
    std::vector<const char *> values;
    for (const std::string &p : params)
        values.push_back(p.c_str());
    PgRows rows;
    // Parameters are sent as text with no declared types, and the last argument 0 asks for the
    // result in text form.
    PGresult *raw = PQexecParams(conn, sql.c_str(), int(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    if (PQresultStatus(raw) != PGRES_TUPLES_OK) {
        // The result's own message comes first; the connection's is used when there is no result
        // or its message is empty.
        std::string message = raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn);
        if (message.empty())
            message = PQerrorMessage(conn);
        const auto end = message.find('\n');
        *error = message.substr(0, end);
        PQclear(raw);
        return rows;
    }
    // Only a successful result is kept, and the shared pointer frees it with PQclear when the last
    // copy of the rows goes.
    rows.result_.reset(raw, PQclear);
    return rows;
}
