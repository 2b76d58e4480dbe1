#include "appengine/patch_usage.h"

PatchUsage::PatchUsage(QObject* parent) : QObject(parent) {}
void PatchUsage::refresh() {}
void PatchUsage::reset() {}
void PatchUsage::onControllerChanged() {}
void PatchUsage::onPatchChanged() {}
bool PatchUsage::readUsed() { return false; }
bool PatchUsage::readTotal() { return false; }
