#pragma once

#include "protocol.h"

#include <QObject>
#include <QString>

class QLineEdit;

// Frames a composer field in red, with a hint of what the adapter expects,
// while its text is not what the adapter reads at that field's place of the
// transmit command. Send still writes the text as it stands; the mark only
// tells the user before it goes out. It follows every change of the text,
// whoever makes it.
class SendFieldMark : public QObject
{
    Q_OBJECT
public:
    SendFieldMark(QLineEdit* field, protocol::SendField kind);

private:
    void follow();

    QLineEdit* m_field;
    protocol::SendField m_kind;
    bool m_marked = false;
    // What the field showed before the mark, given back when it goes.
    QString m_ownToolTip;
    QString m_ownStyleSheet;
};
