pragma Singleton
import QtQuick

// The demo jobs shipped inside the program, as start-up publishes them, and every text a demo
// row of the job list shows, derived from the catalogue's own values. A value the catalogue
// does not carry reads as an em dash or is left out; nothing here changes the catalogue.
QtObject {
    id: demo

    readonly property var jobs: typeof demoJobCatalogue !== "undefined" && demoJobCatalogue
                                ? demoJobCatalogue : []
    // The program's build date: every demo reports it as its modified date.
    readonly property var buildDate: typeof appBuildDate !== "undefined" && appBuildDate
                                     ? appBuildDate : new Date()

    readonly property var _months: ["Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

    // A catalogue value as a number; text that is no number and missing values give NaN.
    function _number(value) {
        if (value === undefined || value === null || value === "" || typeof value === "boolean")
            return NaN
        if (typeof value === "string" && value.trim() === "")
            return NaN
        return Number(value)
    }

    function _text(value) {
        return value === undefined || value === null ? "" : String(value).trim()
    }

    function _list(job, key) {
        if (!job || !job[key] || typeof job[key].length !== "number")
            return []
        return job[key]
    }

    function _mm(value) {
        return String(value) + " mm"
    }

    function totalQuantity(job) {
        const parts = _list(job, "parts")
        let sum = 0
        for (let i = 0; i < parts.length; ++i) {
            const qty = _number(parts[i] ? parts[i].qty : undefined)
            sum += qty >= 1 ? Math.floor(qty) : 1
        }
        return sum
    }

    function partTypeCount(job) {
        return _list(job, "parts").length
    }

    function defaultSheet(job) {
        const sheets = _list(job, "sheets")
        if (sheets.length === 0)
            return null
        for (let i = 0; i < sheets.length; ++i) {
            if (sheets[i] && sheets[i].isDefault === true)
                return sheets[i]
        }
        return sheets[0]
    }

    function partMaterial(job) {
        const parts = _list(job, "parts")
        for (let i = 0; i < parts.length; ++i) {
            const material = _text(parts[i] ? parts[i].material : undefined)
            if (material !== "")
                return material
        }
        return ""
    }

    function partThickness(job) {
        const parts = _list(job, "parts")
        for (let i = 0; i < parts.length; ++i) {
            const thickness = _number(parts[i] ? parts[i].thickness : undefined)
            if (thickness > 0)
                return thickness
        }
        return 0
    }

    // The catalogue has no per-job time: every demo reports the program's build date.
    function modifiedText(job) {
        const d = buildDate instanceof Date ? buildDate : new Date(buildDate)
        if (!(d instanceof Date) || isNaN(d.getTime()))
            return "—"
        const text = d.getDate() + " " + _months[d.getMonth()] + " " + d.getFullYear()
        return qsTr("Modified %1").arg(text)
    }

    function partTypesText(job) {
        const count = partTypeCount(job)
        return String(count) + (count === 1 ? qsTr(" part type") : qsTr(" part types"))
    }

    function _sheetMaterial(job) {
        const sheet = defaultSheet(job)
        const material = sheet ? _text(sheet.material) : ""
        return material !== "" ? material : partMaterial(job)
    }

    function _sheetThickness(job) {
        const sheet = defaultSheet(job)
        const thickness = sheet ? _number(sheet.thickness) : NaN
        return thickness > 0 ? thickness : partThickness(job)
    }

    function materialText(job) {
        const material = _sheetMaterial(job)
        return material !== "" ? material : "—"
    }

    function thicknessText(job) {
        const thickness = _sheetThickness(job)
        return thickness > 0 ? _mm(thickness) : "—"
    }

    function _size(sheet) {
        const w = _number(sheet.width)
        const h = _number(sheet.height)
        return { w: w > 0 ? w : 0, h: h > 0 ? h : 0 }
    }

    function sheetSizeText(job) {
        const sheet = defaultSheet(job)
        if (!sheet)
            return "—"
        const size = _size(sheet)
        if (size.w > 0 && size.h > 0)
            return String(size.w) + " × " + String(size.h)
        return "—"
    }

    function summaryLine(job) {
        const sheet = defaultSheet(job)
        if (!sheet)
            return ""
        const pieces = []
        const material = _sheetMaterial(job)
        if (material !== "")
            pieces.push(material)
        const thickness = _sheetThickness(job)
        if (thickness > 0)
            pieces.push(_mm(thickness))
        // Halves round upwards; a sheet without a usable size shows as 0×0.
        const size = _size(sheet)
        pieces.push(Math.floor(size.w + 0.5) + "×" + Math.floor(size.h + 0.5))
        return pieces.join(" · ")
    }
}
