// Every text the program shows, with its place and colour. A row of 0 means the
// text has no place of its own and follows where the last line end left the
// cursor. Code page 437 byte 0x81 is "ü".
#pragma once

#include <string_view>

#include "shared/console.h"

namespace repoll::shared {

inline constexpr Colour TitleColour{10, 0};   // light green on black
inline constexpr Colour NoticeColour{15, 0};  // bright white on black
inline constexpr Colour AlertColour{12, 0};   // light red on black

struct ScreenText {
    int row;
    int column;
    std::string_view text;
};

// REPOLL_VERSION: the release, as the build names it ("0.01 beta").
inline constexpr ScreenText TitleLine{
    2, 4, "repoll - Neuer Anruf nach abgebrochener Session, Version " REPOLL_VERSION};
inline constexpr ScreenText ContactLine{3, 4, "Hinweise und Kontakt: siehe README.md des Projekts"};
inline constexpr ScreenText MissingKvtLine{0, 0, "Umgebungsvariable f\x81r KVT fehlt !"};
inline constexpr ScreenText CheckAbandonedLine{0, 0,
                                               "Logfile-Pr\x81"
                                               "fung abgebrochen"};
inline constexpr ScreenText ReadingConfigNotice{4, 4, "lese konfiguration..."};
inline constexpr ScreenText ConfigReadNotice{4, 26, "OK"};
inline constexpr ScreenText SessionFoundLine{0, 0, "Abgebrochene Session gefunden !"};
inline constexpr ScreenText PollLinePrefix{0, 0, "Generiere Poll fuer "};
// In place of the poll line when another program holds the node.
inline constexpr ScreenText NodeBusyLinePrefix{0, 0, "Node belegt, kein Poll fuer "};
inline constexpr ScreenText NoSessionErrorNotice{6, 4, "Kein Session Fehler gefunden. "};
// The task configuration's message is "DURAZA" + task + this text.
inline constexpr ScreenText TaskConfigMissingPrefix{7, 4, "DURAZA"};
inline constexpr std::string_view TaskConfigMissingSuffix = ".CFG konnte nicht gefunden werden !";
inline constexpr ScreenText DefaultConfigMissingMessage{
    7, 4, "DURAZA.CFG konnte nicht gefunden werden !"};
inline constexpr ScreenText LogfileMissingMessage{7, 4,
                                                  "Angegebenes Logfile wurde nicht gefunden !"};

}  // namespace repoll::shared
