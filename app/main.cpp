#include "application.h"
#include "command_line.h"
#include "main_window.h"
#include "message_dialog.h"
#include "ppdev_port.h"
#include "quit_on_signal.h"
#include "simulated_selector.h"
#include "vcd_trace_port.h"

#include <QTimer>

#include <memory>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("tuner-panel"));
    TApplication::setApplicationVersion(QStringLiteral(TUNER_PANEL_VERSION));
    const PanelOptions options = ParseCommandLine(app);
    QuitOnTerminationSignals();

    std::unique_ptr<Port> device;
    if (options.simulate)
        device = std::make_unique<SimulatedSelector>();
    else
        device = std::make_unique<PpdevPort>(options.port.toStdString());

    std::unique_ptr<VcdTracePort> trace;
    if (!options.trace.isEmpty())
        trace = std::make_unique<VcdTracePort>(*device, options.trace.toStdString());
    Port &port = trace ? static_cast<Port &>(*trace) : *device;

    TForm1 Form1(port);
    Form1.show();
    if (trace && !trace->IsOpen()) {
        const QString text = QString::fromStdString(trace->error());
        QTimer::singleShot(0, &Form1, [&Form1, text] {
            ShowMessage(&Form1, MessageKind::Error, text);
        });
    }
    return app.exec();
}
