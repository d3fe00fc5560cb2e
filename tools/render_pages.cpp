// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every page of the panel to PNG, for the README and for checking the look:
//   render_pages OUTPUT_DIR
// Runs on the offscreen platform against the simulated selector, so it needs no display.
#include "app/main_window.h"
#include "backend/device_list.h"
#include "bus/lpt_bus_master.h"
#include "sim/simulated_selector.h"
#include "tuner/transactions.h"
#include "window/application.h"
#include "window/connection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {
// What the settings page lists in the pictures, whatever this machine has: a port, a USB
// adapter and the model, which is in use.
struct PictureDevices : DeviceList
{
    std::vector<FoundDevice> Find() override
    {
        return {{{BackendRequest::Kind::ParallelPort, "/dev/parport0"}, 0x378, {}},
                {{BackendRequest::Kind::I2c, "/dev/i2c-7"}, {}, "CP2112 SMBus Bridge on hidraw0"}};
    }
};

void Save(TForm1 &form, int page, const QString &path)
{
    form.findChild<QTabWidget *>("PageControl")->setCurrentIndex(page);
    QApplication::processEvents();
    if (!form.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}
// The settings page with the connection list dropped down. The list is a window of its own,
// so it is painted onto the page's picture where it would appear on the screen.
void SaveConnectionList(TForm1 &form, const QString &path)
{
    form.findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
    auto *box = form.findChild<QComboBox *>("Connection_ComboBox");
    box->showPopup();
    QApplication::processEvents();
    QPixmap page = form.grab();
    if (QWidget *popup = box->view()->window(); popup != &form) {
        QPainter painter(&page);
        painter.drawPixmap(form.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    box->hidePopup();
    if (!page.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.path());

    // Connected but not locked: nothing has been written to the chip yet.
    SimulatedSelector sim;
    LptBusMaster bus(sim, NoBusDelay);
    PictureDevices devices;
    TForm1 form(
        std::make_unique<TConnection>(bus, ConnectionChoice{BackendRequest::Kind::Simulated, {}}),
        devices);
    form.findChild<QTimer *>("Connection_Timer")->stop();
    form.Timer1->stop();
    form.show();
    form.Timer1Timer();
    form.Timer1Timer();
    form.Timer1->stop();
    Save(form, 0, out.filePath("main.png"));
    Save(form, 1, out.filePath("settings.png"));
    SaveConnectionList(form, out.filePath("settings-connection-list.png"));
    Save(form, 2, out.filePath("receiver-not-locked.png"));
    Save(form, 3, out.filePath("information.png"));

    // Receiver tuned: the chip locks once its loop has settled.
    form.findChild<QPushButton *>("Button1")->click();
    QThread::msleep(static_cast<unsigned long>(StatusPollInterval.count()));
    form.Timer1Timer();
    form.Timer1->stop();
    Save(form, 2, out.filePath("receiver-locked.png"));
    Save(form, 0, out.filePath("main-locked.png"));

    // Another address chosen: no chip answers.
    form.findChild<QRadioButton *>("AS_RadioGroup_0")->setChecked(true);
    form.Timer1Timer();
    form.Timer1->stop();
    Save(form, 0, out.filePath("main-no-connection.png"));
    Save(form, 2, out.filePath("receiver-no-connection.png"));
    return 0;
}
