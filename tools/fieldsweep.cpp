#include "fieldsweep.h"

#include "composer.h"
#include "toolport.h"

#include <QTimer>

FieldSweep::FieldSweep(ToolPort& port, QTimer* sneder, QObject* parent)
    : QObject(parent), m_port(port), m_timer(sneder)
{
}

void FieldSweep::Button1Click()
{
    // A new start reports a field that is still no number again.
    m_failing = false;
    if (m_timer->isActive())
        m_timer->stop();
    else
        m_timer->start();
}

void FieldSweep::snederTimer()
{
    const int field = m_port.cellField();
    const SweepOutcome step = sweepStep(m_port.composerTexts(), field);
    if (!step.error.isEmpty()) {
        // Every tick fails alike until the field is fixed. A box five times
        // a second would keep the user from reaching ">" to stop it, so the
        // status line says it once per run of failures.
        if (!m_failing) {
            const QString name = field == 0 ? QStringLiteral("idmsg") : QStringLiteral("hexmsg%1").arg(field);
            emit status(QStringLiteral("Sweep of %1 sent nothing: %2").arg(name, step.error));
        }
        m_failing = true;
        return;
    }
    m_failing = false;
    if (step.writes.isEmpty())
        return;
    m_port.writeFields(step.writes);
    // Past a field's width (256, 1000, 10000) the value goes out as it
    // stands, longer than 29 characters, just as a value typed by hand would:
    // the user watches the numbers and stops the sweep where they want it.
    m_port.send();
}
