// Renders every page of the panel to PNG, for the README and for checking the look:
//   render_pages OUTPUT_DIR
// Runs on the offscreen platform against the simulated selector, so it needs no display.
#include "app/application.h"
#include "app/main_window.h"
#include "bus/lpt_bus_master.h"
#include "sim/simulated_selector.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>

#include <cstdio>

namespace {
void Save(TForm1 &form, int page, const QString &path)
{
    form.findChild<QTabWidget *>("PageControl")->setCurrentIndex(page);
    QApplication::processEvents();
    if (!form.grab().save(path))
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
    TForm1 form(bus);
    form.Timer1->stop();
    form.show();
    form.Timer1Timer();
    form.Timer1Timer();
    form.Timer1->stop();
    Save(form, 0, out.filePath("main.png"));
    Save(form, 1, out.filePath("settings.png"));
    Save(form, 2, out.filePath("receiver-not-locked.png"));
    Save(form, 3, out.filePath("information.png"));

    // Receiver tuned: the chip locks once its loop has settled.
    form.findChild<QPushButton *>("Button1")->click();
    QThread::msleep(TForm1::PollIntervalMs);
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
