#pragma once

#include <QByteArray>
#include <QList>
#include <QSerialPort>
#include <QString>

// The program's side of the line, as the tool opens it: a QSerialPort at
// 38400 8N1 without flow control, collecting what arrives as raw bytes and
// as CR LF terminated lines.
class SerialLineReader
{
public:
    SerialLineReader()
    {
        QObject::connect(&port, &QSerialPort::readyRead, [this] { take(); });
        QObject::connect(&port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
            if (e != QSerialPort::NoError)
                errors.append(e);
        });
    }

    bool open(const QString& path)
    {
        port.setPortName(path);
        port.setBaudRate(QSerialPort::Baud38400);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        return port.open(QIODevice::ReadWrite);
    }

    void close() { port.close(); }

    void write(const QByteArray& bytes) { port.write(bytes); }

    void clear()
    {
        raw.clear();
        lines.clear();
        m_pending.clear();
    }

    QSerialPort port;
    QByteArray raw;
    QList<QByteArray> lines;
    QList<QSerialPort::SerialPortError> errors;

private:
    void take()
    {
        const QByteArray bytes = port.readAll();
        raw.append(bytes);
        m_pending.append(bytes);
        qsizetype from = 0;
        for (qsizetype end; (end = m_pending.indexOf("\r\n", from)) >= 0; from = end + 2)
            lines.append(m_pending.mid(from, end - from));
        m_pending.remove(0, from);
    }

    QByteArray m_pending;
};
