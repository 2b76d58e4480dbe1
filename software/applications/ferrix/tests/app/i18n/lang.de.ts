<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ZelvoApp</name>
    <message>
        <source>Save Project</source>
        <translation>Save Project [de]</translation>
    </message>
</context>
<context>
    <name>ZelvoPreferences</name>
    <message>
        <source>Browser</source>
        <translation>Browser [de]</translation>
    </message>
</context>
<context>
    <name>DownloadAndApplyOverridesStartPage</name>
    <message>
        <source>There is no %1 assigned to the project.</source>
        <translation>There is no %1 assigned to the project. [de]</translation>
    </message>
</context>
</TS>
