/*
 * Checks a line edit's text at each change and swaps its style sheet and tooltip when the verdict
 * turns, keeping the former ones to restore later.
 */
#include "sendfieldmark.h"

#include <QLineEdit>

SendFieldMark::SendFieldMark(QLineEdit* field, protocol::SendField kind)
    : QObject(field), m_field(field), m_kind(kind)
{
    connect(field, &QLineEdit::textChanged, this, &SendFieldMark::follow);
    // Judges the text the field already holds, for which no textChanged comes.
    follow();
}

namespace {

QString expectation(protocol::SendField kind)
{
    return kind == protocol::SendField::Identifier
               ? QStringLiteral("The adapter expects the identifier as four decimal digits, 0000 to 2047. "
                                "Send writes this text as it stands.")
               : QStringLiteral("The adapter expects a data byte as three decimal digits, 000 to 255. "
                                "Send writes this text as it stands.");
}

} // namespace

void SendFieldMark::follow()
{
    const bool wrong = !protocol::isSendField(m_kind, m_field->text());
    // Acts on a change of verdict alone. Without this, a second wrong text in a row would save the
    // red border and the hint as the field's own look, and they would stay for good.
    if (wrong == m_marked)
        return;
    m_marked = wrong;
    if (wrong) {
        m_ownToolTip = m_field->toolTip();
        m_ownStyleSheet = m_field->styleSheet();
        // A pure red border reads on a light and on a dark base alike; the
        // field keeps its geometry, which the anchors set.
        m_field->setStyleSheet(m_ownStyleSheet + QStringLiteral(" QLineEdit { border: 2px solid #FF0000; }"));
        m_field->setToolTip(expectation(m_kind));
    } else {
        m_field->setStyleSheet(m_ownStyleSheet);
        m_field->setToolTip(m_ownToolTip);
    }
}
