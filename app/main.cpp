#include "app/application.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/quit_on_signal.h"
#include "backend/backend.h"

#include <QByteArray>

#include <cstdio>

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
    CatchTerminationSignals(); // before anything slow
    QCoreApplication::setApplicationName(QStringLiteral("tuner-panel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNER_PANEL_VERSION));
    if (AsksForHelpOrVersion(argc, argv)) {
        // Answered without touching the window system, so that they work with no display.
        QCoreApplication console(argc, argv);
        ParseCommandLine(console);
        return 0;
    }
    TApplication app(argc, argv); // takes Qt's own options (-platform ...) off the line
    QuitOnTerminationSignals();
    const PanelOptions options = ParseCommandLine(app);

    BackendRequest request;
    request.kind =
        options.simulate ? BackendRequest::Kind::Simulated : BackendRequest::Kind::ParallelPort;
    request.device = options.port.toStdString();
    request.tracePath = options.trace.toStdString();
    const auto backend = OpenBackend(request);

    TForm1 Form1(backend->master());
    Form1.show();
    return app.exec();
}
