<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>ZelvoApp</name>
    <message>
        <source>Save Project</source>
        <translation>Save Project [en_GB]</translation>
    </message>
</context>
<context>
    <name>ZelvoPreferences</name>
    <message>
        <source>Browser</source>
        <translation>Browser [en_GB]</translation>
    </message>
</context>
</TS>
