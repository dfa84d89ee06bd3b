// Shapes that compile right, beside the ones that look like the wrong ones.
QCoro::Task<> named(Http& http, bool wide, int from, int to) {
    const bool isReady = co_await ready();
    if (isReady)
        go();
    co_await measure(wide ? 1 : 2);
    co_await nextFrame(area ? area->viewport() : nullptr);
    HttpRequest request{"GET", url};
    co_await http.send(std::move(request), 5000);
    Order order = [from, to](const Api& api) { return api.move(from, to); };
    co_await act(std::move(order));
    co_await act([&](const Api& api) { return api.move(from, to); });
    co_await act([this](const Api& api) { return api.leave(); });
    co_await act([](const Api& api) { return api.leave(); });
    co_await NextFrame{widget};
    co_await values[index](from);
    const QString text = QStringLiteral("if (co_await x) ? y : z");
    // if (co_await commented()) and send(Request{}) in a comment
    const char separator = u'/';
    const int thousand = 1'000;
    if (text.contains(u'/'))
        go();
}
