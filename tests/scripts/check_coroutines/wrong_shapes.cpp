// Each line marked "wrong" starts a shape the check must report, and no other line does.
QCoro::Task<> conditions() {
    if (co_await ready()) // wrong
        go();
    while (!co_await // wrong
           ready())
        go();
}

QCoro::Task<> conditional(bool wide) {
    const int size = wide ? co_await measure() : 0; // wrong
    const int other = (co_await measure()) > 3 ? 1 : 2; // wrong
}

QCoro::Task<> captures(int from, int to) {
    co_await act([from, to](const Api& api) { return api.move(from, to); }); // wrong
    co_await act([=](const Api& api) { return api.move(from, to); }); // wrong
    co_await act([serial = _serial](double level) { use(serial, level); }); // wrong
}

QCoro::Task<> temporaries(Http& http) {
    co_await http.send(HttpRequest{"GET", url}, 5000); // wrong
    const auto answer = co_await http.send( // wrong
        HttpRequest{"GET", url}, 5000);
    co_await apply(VoiceHotKeySet{}); // wrong
    co_await ask(this, {"key", title}); // wrong
    co_await get(path, {}, timeout); // wrong
    co_await std::move(task).then(Result<int>{1}); // wrong
}
