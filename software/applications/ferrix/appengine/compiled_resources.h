#pragma once

// Registers the resource bundles compiled into the program, so that resource paths work
// from the first line of main. Safe to call more than once.
void registerCompiledResources();
