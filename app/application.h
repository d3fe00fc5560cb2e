#pragma once

#include <QApplication>

// The application object. Qt does not carry exceptions through its event loop, so every
// event is delivered inside a try block here: an exception that leaves a handler (a text
// that is not a number, say) is shown with its message and the program goes on.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
