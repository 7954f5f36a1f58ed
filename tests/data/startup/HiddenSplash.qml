RecordingSplash {
    startHidden: true
}
