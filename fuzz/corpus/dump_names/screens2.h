/* Maps block names to start addresses in a HEX image, ascending and 16-byte aligned, so
   EXT_TabSter at 0x1070 has at most 0x40 bytes before EXT_TabEkranow at 0x10B0. */
Konwerter Array C to HEX file  -  wersja 1.11 22081023 

File: projekt.hex

-------------------
#define EXT_SektorParametrow 0x00000000
#define EXT_projekt 0x00001000
#define EXT_TabSter 0x00001070
#define EXT_TabEkranow 0x000010B0
#define EXT_ekran0.txt 0x000010D0
#define EXT_E0L2->Tytul 0x000010E0
#define EXT_E0L12->Stan 0x00001120
#define EXT_COM_E00 0x00001160
#define EXT_ekran1.txt 0x00001180
#define EXT_E1L1->Alarm 0x00001190
#define EXT_COM_E01 0x000011D0
