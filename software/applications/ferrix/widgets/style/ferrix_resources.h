#pragma once

// Registers the application's compiled-in resources (themes, shared icons, fonts). Safe to
// call more than once; the program's main calls it first of all, test programs too.
void registerFerrixResources();
