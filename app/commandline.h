#pragma once

#include <QString>
#include <QStringList>

class TForm1;

// What the command line asks of the window at start. Nothing set: the window
// starts as it always has.
struct StartOptions
{
    QString port;       // put into COM Port when not empty
    QString speed;      // a speed token to select when not empty
    bool connect = false;
    bool listen = false;
    bool quiet = false;  // no success box on connecting
    QString record;       // a candump log recorded from the next Connect on
    QString openCapture;  // a capture shown at start, as fast as possible
};

// The outcome of reading the command line: either start with the options, or
// end at once with the exit code after printing the text (help, version, or
// a usage error for stderr).
struct CommandLine
{
    bool start = true;
    StartOptions options;
    int exitCode = 0;
    QString output;  // for stdout
    QString error;   // for stderr
};

inline constexpr int kUsageErrorExitCode = 2;

// arguments as QCoreApplication::arguments() gives them, program name first.
CommandLine parseCommandLine(const QStringList& arguments);

// Fills in the port and speed and presses the Listen toggles at once; the
// Connect click and the opening of a capture are left to the event loop, so
// that their boxes open over the shown window.
void applyStartOptions(TForm1& form, const StartOptions& options);
