// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/main_window.h"
#include "bus/lpt_bus_master.h"
#include "sim/manual_clock.h"
#include "sim/simulated_selector.h"
#include "tests/losable_port.h"
#include "tuner/transactions.h"
#include "window/message_dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <vector>

// What every window test stands on: the simulated selector with no bus delay, whose chip's time
// moves 100 ms with every tick a test asks for, as it would between two real ticks, on a port
// the test can pull out and plug in again; and the window's messages and questions captured (a
// question gets `answer`). A fixture built on it makes the window, over `master` or over a
// connection of its own, and hands it to Watch().
struct WindowFixture
{
    struct Message
    {
        MessageKind kind;
        QString text;
    };

    ManualClock clock;
    SimulatedSelector sim;
    LosablePort port{sim};
    LptBusMaster master{port, NoBusDelay};
    std::vector<Message> messages;
    QStringList questions;
    bool answer = false;

    WindowFixture()
    {
        sim.chip().SetClock(clock.Function());
        SetMessageSink([this](MessageKind k, const QString &t) { messages.push_back({k, t}); });
        SetQuestionSink([this](const QString &t) {
            questions << t;
            return answer;
        });
    }
    // The window, a member of the fixture built on this one, is gone by now.
    ~WindowFixture()
    {
        SetMessageSink({});
        SetQuestionSink({});
    }
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // The polling timer slowed right down, so that only the ticks a test asks for happen.
    void Watch(TForm1 &form)
    {
        window_ = &form;
        form.Timer1->setInterval(std::chrono::hours(24));
        form.Timer1->start();
    }

    template <typename T> T *get(const char *name)
    {
        T *w = window_->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char *label) { return get<QLabel>(label)->text(); }
    QString edit(const char *name) { return get<QLineEdit>(name)->text(); }
    void click(const char *button)
    {
        QTest::mouseClick(get<QAbstractButton>(button), Qt::LeftButton);
    }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.Advance(StatusPollInterval);
            window_->Timer1Timer();
        }
    }
    // One tick, then what it left queued: its fault messages come after it.
    void tick()
    {
        ticks(1);
        QCoreApplication::processEvents();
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

private:
    TForm1 *window_ = nullptr;
};
