// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// One read-only query's rows as libpq gives them, text form: the page's numbers are read with
// the helpers below, never guessed when a field is NULL.
class PgRows
{
public:
    int size() const;
    bool null(int row, int column) const;
    std::string text(int row, int column) const;
    long long integer(int row, int column) const;
    double real(int row, int column) const;
    // NULL as nullopt: a limit a step does not have, a reading the chip did not give.
    std::optional<double> maybeReal(int row, int column) const;

private:
    friend PgRows RunQuery(PGconn *, const std::string &, const std::vector<std::string> &,
                           std::string *);
    std::shared_ptr<PGresult> result_;
};

// A statement that returns no rows (BEGIN, SET...); *error empty when it succeeded.
void RunCommand(PGconn *conn, const char *sql, std::string *error);

// The query with its parameters ($1, $2...), as text. Rows, or none with *error (libpq's
// message, first line) when it fails.
PgRows RunQuery(PGconn *conn, const std::string &sql, const std::vector<std::string> &params,
                std::string *error);
