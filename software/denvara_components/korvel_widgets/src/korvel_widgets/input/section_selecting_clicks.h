#pragma once

class QDateTimeEdit;

// A click into a date or time edit selects the section under it (the hours, the minutes,
// the day), as Tab into the edit does, so that the digits typed next replace the section
// instead of being refused beside the digits it holds. A drag that selects text keeps its
// selection. The edit owns what this installs.
void selectSectionsOnClick(QDateTimeEdit* edit);
