#pragma once

#include <QString>

// The folder holding the executable, ending with "/". The data folders
// (templates/, settings/, ids/, notes/) sit inside it; the program never
// creates them.
QString defaultProgramFolder();

// programFolder joined with a relative path such as "settings/comport.set",
// with exactly one "/" between them.
QString dataPath(const QString& programFolder, const QString& relative);
