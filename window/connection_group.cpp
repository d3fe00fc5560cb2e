// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/connection_group.h"

#include "bus/fault_text.h"
#include "window/connection_settings.h"
#include "window/guarded_handler.h"
#include "window/message_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTimer>

namespace {

// The line is cut like a device name in a fault message: an adapter may call itself anything,
// and the question must not grow wider than the screen.
QString SmbusQuestion(const ConnectionEntry &entry)
{
    const QString line = QString::fromStdString(ElidePath(entry.text.toStdString()));
    return QStringLiteral(
               "%1 — собственный контроллер SMBus компьютера. На этой шине работают другие "
               "устройства: микросхемы SPD модулей памяти, датчики температуры и напряжений, "
               "иногда зарядное устройство батареи. Запись, предназначенная селектору, может "
               "попасть в одно из них и изменить его настройки.\n\n"
               "Подключаться к этой шине, только если селектор действительно подключен к ней. "
               "Подключиться?")
        .arg(line);
}

} // namespace

ConnectionGroup::ConnectionGroup(TConnection &connection, DeviceList &devices, QComboBox *box,
                                 QLabel *label, QObject *parent)
    : QObject(parent), connection_(connection), devices_(devices), box_(box), label_(label),
      timer_(new QTimer(this))
{
    ShowConnections();
    ShowDeviceState();
    // activated, not currentIndexChanged: only the user's own pick switches the connection,
    // never the list being rebuilt around it.
    connect(box_, &QComboBox::activated, this, [this](int index) {
        RunHandler(Window(), [this, index] { Connection_ComboBoxSelect(index); });
    });
    timer_->setObjectName(QStringLiteral("Connection_Timer"));
    timer_->setInterval(RefreshInterval);
    connect(timer_, &QTimer::timeout, this,
            [this] { RunHandler(Window(), [this] { Connection_TimerTimer(); }); });
    timer_->start();
}

QWidget *ConnectionGroup::Window() const { return box_->window(); }

void ConnectionGroup::Connection_TimerTimer() { ShowConnections(); }

// The list as the devices are now. Rebuilt only when a line changes, so an open drop-down is
// left alone while nothing is plugged in or out; the line in use stays the current one.
void ConnectionGroup::ShowConnections()
{
    auto entries = MakeConnectionEntries(devices_.Find(), connection_.choice(), entries_);
    if (entries != entries_) {
        entries_ = std::move(entries);
        const QSignalBlocker quiet(box_);
        box_->clear();
        for (const ConnectionEntry &e : entries_)
            box_->addItem(e.text);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].choice == connection_.choice())
            box_->setCurrentIndex(static_cast<int>(i));
}

// "Недоступно" while the device could not be opened or is lost; the bus master looks for it
// again by itself (once a second), and the first transaction after it is back finds it open.
// Set only when it changes: this runs after every tick.
void ConnectionGroup::ShowDeviceState()
{
    const bool open = connection_.master().DeviceOpen();
    if (shownOpen_ == open)
        return;
    shownOpen_ = open;
    const QString what = QString::fromStdString(connection_.description());
    const QString text =
        (open ? QStringLiteral("Используется: ") : QStringLiteral("Недоступно: ")) + what;
    label_->setText(text);
    // Two lines hold any adapter's name; a bus typed on the command line may be longer.
    label_->setToolTip(text);
}

void ConnectionGroup::Connection_ComboBoxSelect(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return;
    // A copy: the question below runs an event loop, in which the list may be rebuilt.
    const ConnectionEntry entry = entries_[static_cast<std::size_t>(index)];
    bool force = false;
    if (entry.pcSmbus) {
        if (!AskQuestion(Window(), SmbusQuestion(entry))) {
            ShowConnections(); // back to the line in use
            return;
        }
        force = true;
    }
    // No transaction is under way here: everything runs on this one thread, and each
    // transaction starts and ends inside one handler (a tick, a button) that this one cannot
    // interrupt. So the old connection has finished its last transaction, and the next tick
    // reads the status over the new one. Choosing the line in use opens it afresh at once,
    // without waiting for the master's own next attempt.
    connection_.Open(entry.choice, force);
    QSettings settings;
    RememberChoice(settings, entry.choice);
    ShowConnections();
    shownOpen_.reset(); // another device, perhaps under another description
    ShowDeviceState();
    emit connectionChanged();
}
