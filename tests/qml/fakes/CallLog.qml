import QtQuick

// Base of the controller test doubles: every faked method records its name and arguments here,
// and returns what the test put into `returns` for that name, else the method's own default.
QtObject {
    id: log

    // Every call in order: { name: "runNest", args: [ ... ] }.
    property var calls: []
    // Return values by method name, set by a test; `reset()` forgets them. A function stored
    // here is called with the call's arguments and its result returned.
    property var returns: ({})

    // The calls as they are recorded. `calls` is only ever assigned from it, never read while
    // recording, so that a binding which calls a faked method does not depend on the log it
    // writes (that would be a binding loop).
    readonly property var _log: ({ list: [] })

    signal called(string name, var args)

    function record(name, args, fallback) {
        const list = Array.prototype.slice.call(args === undefined ? [] : args)
        _log.list.push({ name: name, args: list })
        calls = _log.list.slice()
        called(name, list)
        if (!Object.prototype.hasOwnProperty.call(returns, name))
            return fallback
        const answer = returns[name]
        return typeof answer === "function" ? answer.apply(null, list) : answer
    }

    // Number of calls of `name`; of all calls when `name` is left out.
    function callCount(name) {
        if (name === undefined)
            return calls.length
        return calls.filter(c => c.name === name).length
    }

    // The argument lists of the calls of `name`, in call order.
    function callsTo(name) {
        return calls.filter(c => c.name === name).map(c => c.args)
    }

    // The argument list of the last call of `name`, or undefined when there was none.
    function lastArgs(name) {
        const list = callsTo(name)
        return list.length > 0 ? list[list.length - 1] : undefined
    }

    function reset() {
        _log.list = []
        calls = []
        returns = ({})
    }
}
