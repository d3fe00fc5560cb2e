// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/main_window.h"
#include "app/message_dialog.h"
#include "bus/lpt_bus_master.h"
#include "sim/manual_clock.h"
#include "sim/simulated_selector.h"
#include "tuner/transactions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <vector>

// The window on the simulated selector with no bus delay, with its messages captured.
// The polling timer is slowed right down so that only the ticks a test asks for happen.
struct Panel
{
    struct Message
    {
        MessageKind kind;
        QString text;
    };

    // The chip's time moves 100 ms with every tick, as it would between two real ticks.
    ManualClock clock;
    SimulatedSelector sim;
    LptBusMaster master{sim, NoBusDelay};
    TForm1 form{master};
    std::vector<Message> messages;

    Panel()
    {
        sim.chip().SetClock(clock.Function());
        SetMessageSink([this](MessageKind k, const QString &t) { messages.push_back({k, t}); });
        form.Timer1->setInterval(24 * 3600 * 1000);
        form.Timer1->start();
    }
    ~Panel() { SetMessageSink({}); }

    template <typename T> T *get(const char *name)
    {
        T *w = form.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char *label) { return get<QLabel>(label)->text(); }
    QString edit(const char *name) { return get<QLineEdit>(name)->text(); }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.Advance(StatusPollInterval);
            form.Timer1Timer();
        }
    }
    void click(const char *button)
    {
        QTest::mouseClick(get<QAbstractButton>(button), Qt::LeftButton);
    }

    // Write transactions the chip saw (status reads left out).
    std::vector<BusMonitor::Transaction> writes() const
    {
        std::vector<BusMonitor::Transaction> out;
        for (const auto &t : sim.monitor().transactions())
            if (!t.bytes.empty() && (t.bytes[0].value & 1) == 0)
                out.push_back(t);
        return out;
    }
    std::vector<int> lastWrite() const
    {
        std::vector<int> bytes;
        const auto w = writes();
        if (!w.empty())
            for (const auto &b : w.back().bytes)
                bytes.push_back(b.value);
        return bytes;
    }
};
