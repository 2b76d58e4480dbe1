#pragma once

#include "archive/persistent_class.h"
#include "dali/dali_test_settings.h"

class InStream;
class OutStream;

// The project-wide emergency-test settings of the DALI ballasts.
class DaliProjectProperties
    : public Archive::PersistentClass<DaliProjectProperties, 181, "DaliProjectProperties", 0>
{
public:
    static constexpr Archive::ObjectId OBJECT_ID = 9;

    DaliProjectProperties() = default;

    // The settings framed by their type number; no version gates.
    void read(InStream& in) override;
    void write(OutStream& out) const override;

    DaliTestSettings testSettings;
};
