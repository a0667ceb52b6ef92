#pragma once
// What every card tells the user, in the same words whichever card it is.

namespace orv {

inline constexpr char MsgSchedaSalvaAnnulla[] =
    "E' necessario salvare/annullare le modifiche alla scheda.";
inline constexpr char MsgSchedaBloccata[] = "Scheda bloccata.";

}  // namespace orv
