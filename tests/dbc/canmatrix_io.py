"""canmatrix as an independent reader and writer of DBC files for tst_dbc.

  canmatrix_io.py read PATH DATAHEX   load PATH and print it
  canmatrix_io.py make PATH DATAHEX   build a matrix, write it to PATH as DBC, print it

Printed: one line per message, "BO", id, name, length, senders; then one per
signal, "SG", name, start bit as the DBC file numbers it (Intel: its least
significant bit, Motorola: its most significant bit), length, Intel or
Motorola, + or -, factor, offset, minimum, maximum, unit, mux ("M", "m<n>"
or "-"), receivers, value table ("value=text;..."), and the raw value
canmatrix decodes from DATAHEX repeated to the message's length. Fields are
separated by tabs.
"""

import sys

import canmatrix
import canmatrix.formats


def show(db, data):
    for frame in db.frames:
        print("\t".join(["BO", str(frame.arbitration_id.to_compound_integer()), frame.name, str(frame.size),
                         ",".join(frame.transmitters)]))
        decoded = frame.unpack((data * 64)[:frame.size], report_error=False)
        for s in frame.signals:
            if s.is_multiplexer:
                mux = "M"
            elif s.mux_val is not None:
                mux = "m%d" % s.mux_val
            else:
                mux = "-"
            values = ";".join("%d=%s" % (int(k), v) for k, v in sorted(s.values.items(), key=lambda kv: int(kv[0])))
            # canmatrix keeps a Motorola start bit as the msb in its own
            # numbering; bit_numbering=1 gives it back as the DBC file has it.
            print("\t".join(["SG", s.name, str(s.get_startbit(bit_numbering=1)), str(s.size),
                             "Intel" if s.is_little_endian else "Motorola", "-" if s.is_signed else "+",
                             str(s.factor), str(s.offset), str(s.min), str(s.max), s.unit or "", mux,
                             ",".join(s.receivers), values, str(decoded[s.name].raw_value)]))


def signal(name, start, size, little, signed=False, factor="1", offset="0", low="0", high="0", unit="",
           multiplex=None, values=None):
    s = canmatrix.Signal(name, size=size, is_little_endian=little, is_signed=signed, factor=factor, offset=offset,
                         min=low, max=high, unit=unit, receivers=["Dash"], multiplex=multiplex)
    # The start bit as a DBC file numbers it, for either byte order.
    s.set_startbit(start, bitNumbering=1)
    for value, text in (values or {}).items():
        s.add_values(value, text)
    return s


def made():
    db = canmatrix.CanMatrix()
    engine = canmatrix.Frame("Engine", arbitration_id=canmatrix.ArbitrationId(0x123), size=8, transmitters=["Ecu"])
    engine.add_signal(signal("Speed", 0, 16, True, factor="0.01", high="655.35", unit="km/h"))
    engine.add_signal(signal("Temp", 23, 12, False, signed=True, factor="0.1", offset="-40", low="-40", high="150",
                             unit="degC"))
    engine.add_signal(signal("Gear", 29, 3, True, values={0: "P", 1: "R", 2: "N", 3: "D"}))
    engine.add_signal(signal("Torque", 39, 20, False, signed=True, factor="0.5", low="-1000", high="1000",
                             unit="Nm"))
    db.add_frame(engine)
    paged = canmatrix.Frame("Paged", arbitration_id=canmatrix.ArbitrationId(0x7FF), size=8, transmitters=["Gw"])
    paged.add_signal(signal("Page", 0, 8, True, multiplex="Multiplexor", values={0: "first", 1: "second"}))
    paged.add_signal(signal("Low", 8, 8, True, multiplex=0))
    paged.add_signal(signal("High", 15, 16, False, signed=True, multiplex=1))
    db.add_frame(paged)
    return db


def main():
    mode, path, data = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3])
    if mode == "make":
        db = made()
        canmatrix.formats.dumpp({"": db}, path, export_type="dbc")
    else:
        db = canmatrix.formats.loadp_flat(path, import_type="dbc")
    show(db, data)


if __name__ == "__main__":
    main()
