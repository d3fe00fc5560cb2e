// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/lpt_bus_master.h"
#include "scpi/core/client_link.h"
#include "scpi/instrument.h"
#include "scpi/core/session.h"
#include "sim/simulated_selector.h"

#include <QString>
#include <QStringList>

// The instrument on the simulated selector, without bus delays, and a client session on it.
struct ScpiOnSimulation
{
    SimulatedSelector sim;
    LptBusMaster bus{sim, NoBusDelay};
    Instrument instrument{bus, {"tuner-panel,TDA6508 selector,0,2.0.0.0", "simulate", ""},
                          [](const std::string &) {}};
    ScpiSession session{instrument};
    PlainLink link;

    // The answer line without its LF; "<none>" when nothing was answered.
    QString Send(const QByteArray &line)
    {
        const auto r = session.Execute(line.toStdString(), link);
        if (!r)
            return "<none>";
        return QString::fromStdString(r->substr(0, r->size() - 1));
    }

    // The error queue, drained, as SYSTem:ERRor? answers it.
    QStringList Errors()
    {
        QStringList errors;
        for (int i = 0; i < 20 && instrument.status().Count() > 0; ++i)
            errors << QString::fromStdString(ScpiErrorResponse(instrument.status().Next()));
        return errors;
    }
};
