// The DBC reader on any bytes: it reads a whole database or throws ReadError,
// never anything else. What it reads, written and read again, gives the same
// messages, and writing that again gives the same file.

#include "dbc.h"
#include "fuzzcheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    dbc::Database database;
    try {
        database = dbc::read(bytes);
    } catch (const dbc::ReadError& e) {
        FUZZ_CHECK(e.line() >= 1 && e.line() <= bytes.count('\n') + 1);
        FUZZ_CHECK(!e.expected().isEmpty());
        return 0;
    }
    const QByteArray written = dbc::write(database);
    try {
        const dbc::Database again = dbc::read(written);
        FUZZ_CHECK(again.messages() == database.messages());
        FUZZ_CHECK(dbc::write(again) == written);
    } catch (const dbc::ReadError&) {
        FUZZ_CHECK(!"the written file reads back");
    }
    for (const dbc::Message& message : database.messages()) {
        FUZZ_CHECK(message.id <= 0x7FF && message.length >= 0 && message.length <= 64);
        for (const dbc::Signal& signal : message.signalList)
            FUZZ_CHECK(dbc::isValidName(signal.name) && signal.length >= 1 && signal.length <= 64);
        // A frame exactly as long as the message, so an overread is caught.
        const std::vector<std::uint8_t> frame(std::size_t(message.length), 0xA5);
        for (const dbc::Decoded& decoded : dbc::decode(message, frame.data(), message.length))
            FUZZ_CHECK(decoded.signal && !decoded.text.isEmpty());
    }
    return 0;
}
