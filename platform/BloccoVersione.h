#pragma once
// Version data of our executables and libraries, in place of a Windows version block: one
// string embedded in the binary, found again in the file by its marker. Lines are
// "StringFileInfo\<lang><codepage>\<Name>=<value>", the block ends at a NUL.
#include "platform/VersioneSuite.h"

#define ORV_BLOCCO_VERSIONE_MARCATORE "ORV-BLOCCO-VERSIONE-1\n"

#define ORV_RIGHE_LINGUA(LANG, DESCRIZIONE, NOMEINTERNO, ORIGINALE)                 \
  "StringFileInfo\\" LANG "04E4\\CompanyName=" ORV_PRODUTTORE "\n"                  \
  "StringFileInfo\\" LANG "04E4\\FileDescription=" DESCRIZIONE "\n"                 \
  "StringFileInfo\\" LANG "04E4\\FileVersion=" ORV_VERSIONE_FILE "\n"               \
  "StringFileInfo\\" LANG "04E4\\InternalName=" NOMEINTERNO "\n"                    \
  "StringFileInfo\\" LANG "04E4\\LegalCopyright=" ORV_COPYRIGHT "\n"                \
  "StringFileInfo\\" LANG "04E4\\OriginalFilename=" ORIGINALE "\n"                  \
  "StringFileInfo\\" LANG "04E4\\ProductName=" ORV_PRODOTTO "\n"                    \
  "StringFileInfo\\" LANG "04E4\\ProductVersion=" ORV_VERSIONE_PRODOTTO "\n"

// Put once in a program's main source: the block is kept in the binary even though no code
// reads it.
#define ORV_BLOCCO_VERSIONE(DESCRIZIONE, NOMEINTERNO, ORIGINALE)                     \
  [[gnu::used]] static const char orv_blocco_versione[] =                           \
      ORV_BLOCCO_VERSIONE_MARCATORE ORV_RIGHE_LINGUA("0410", DESCRIZIONE, NOMEINTERNO, \
                                                     ORIGINALE)
