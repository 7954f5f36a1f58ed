RecordingSplash {
    neverDone: true
}
