RecordingMain {
    staysHidden: true
}
