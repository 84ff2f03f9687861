// Reset of the object records of every object compiler.
#pragma once

void OBIEKT_Reset();
