#include "application.h"
#include "command_line.h"
#include "main_window.h"
#include "ppdev_port.h"
#include "quit_on_signal.h"
#include "simulated_selector.h"
#include "vcd_trace_port.h"

#include <QByteArray>

#include <memory>

namespace {
bool AsksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version" || arg == "-?")
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tuner-panel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNER_PANEL_VERSION));
    if (AsksForHelpOrVersion(argc, argv)) {
        // Answered without touching the window system, so that they work with no display.
        QCoreApplication console(argc, argv);
        ParseCommandLine(console);
        return 0;
    }
    TApplication app(argc, argv); // takes Qt's own options (-platform ...) off the line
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
    return app.exec();
}
