/*
 * Runs a handler so that an exception in it ends in an error box; answering Abort ends the process
 * at once, without destructors or exit handlers.
 */
#include "errorguard.h"

#include "dialogs.h"

#include <cstdlib>
#include <exception>

bool ErrorGuard::run(const std::function<void()>& handler) const
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("Unknown error"));
    }
    return false;
}

void ErrorGuard::report(const QString& text) const
{
    if (m_dialogs->error(m_parent, text) == Dialogs::ErrorChoice::Abort)
        std::_Exit(EXIT_FAILURE);
}
