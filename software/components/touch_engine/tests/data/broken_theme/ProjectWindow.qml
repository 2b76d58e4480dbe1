import QtQuick
import VidezAzoz 1.1

// A theme for a newer engine: the module version it asks for does not exist here.
Rectangle {
    width: 320
    height: 240
    PaginatingModel { pageSize: 2 }
}
