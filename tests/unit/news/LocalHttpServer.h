#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace vessmor::test
{

// A tiny HTTP/1.1 server on a loopback address (127.0.0.1 unless told another, such as
// 127.0.0.2) and a free port or a given one, answering each path with a canned response. One
// thread per connection, so a response that never comes blocks nothing else.
class LocalHttpServer
{
public:
    struct Response
    {
        Response() = default;
        Response (int statusCode, std::string bodyBytes, juce::StringArray headers = {}, bool hangs = false)
            : status (statusCode), body (std::move (bodyBytes)), extraHeaders (std::move (headers)), hang (hangs) {}

        int status = 200;
        std::string body;               // raw bytes, so invalid UTF-8 can be served
        juce::StringArray extraHeaders; // "Name: value"
        bool hang = false;              // accept, read the request, never answer
    };

    struct Request
    {
        juce::String method, target, headerText;

        // The value of the first header with this name, or an empty string.
        juce::String header (const juce::String& name) const
        {
            for (const auto& line : juce::StringArray::fromLines (headerText))
                if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
                    return line.fromFirstOccurrenceOf (":", false, false).trim();
            return {};
        }

        bool hasHeader (const juce::String& name) const
        {
            for (const auto& line : juce::StringArray::fromLines (headerText))
                if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
                    return true;
            return false;
        }
    };

    explicit LocalHttpServer (const char* loopbackAddress = "127.0.0.1", int portToUse = 0)
        : host (loopbackAddress)
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) portToUse);

        if (::inet_pton (AF_INET, loopbackAddress, &address.sin_addr) == 1
            && (ntohl (address.sin_addr.s_addr) >> 24) == 127
            && ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
            && ::listen (listener, 64) == 0)
        {
            socklen_t length = sizeof (address);
            ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
            port = ntohs (address.sin_port);
            acceptThread = std::thread ([this] { acceptLoop(); });
        }
    }

    ~LocalHttpServer() { stop(); }

    void stop()
    {
        if (stopping.exchange (true))
            return;

        if (acceptThread.joinable())
            acceptThread.join();

        std::vector<std::thread> toJoin;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            toJoin.swap (connectionThreads);
        }
        for (auto& t : toJoin)
            t.join();

        ::close (listener);
    }

    bool isRunning() const { return port != 0; }
    int getPort() const { return port; }
    juce::String getHost() const { return host; }
    juce::String getBaseUrl() const { return "http://" + host + ":" + juce::String (port); }

    void setRoute (const juce::String& path, Response response)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        routes[path] = std::move (response);
    }

    std::vector<Request> getRequests() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return requests;
    }

    size_t getNumRequests() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return requests.size();
    }

    // Bounded wait for the n-th request to arrive.
    bool waitForRequests (size_t count, int timeoutMs) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (getNumRequests() < count)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (5);
        }
        return true;
    }

private:
    void acceptLoop()
    {
        while (! stopping)
        {
            pollfd pfd { listener, POLLIN, 0 };
            if (::poll (&pfd, 1, 20) <= 0)
                continue;

            const int client = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;

            const std::lock_guard<std::mutex> guard (mutex);
            connectionThreads.emplace_back ([this, client] { serve (client); ::close (client); });
        }
    }

    // Waits for input or the end of the server; false when the server stops or time runs out.
    bool waitReadable (int fd, int timeoutMs) const
    {
        for (int waited = 0; ! stopping && waited < timeoutMs; waited += 20)
        {
            pollfd pfd { fd, POLLIN, 0 };
            if (::poll (&pfd, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void serve (int client)
    {
        std::string received;
        char buffer[4096];

        while (received.find ("\r\n\r\n") == std::string::npos)
        {
            if (! waitReadable (client, 5000))
                return;
            const auto n = ::recv (client, buffer, sizeof (buffer), 0);
            if (n <= 0)
                return;
            received.append (buffer, (size_t) n);
        }

        const auto head = juce::String::fromUTF8 (received.data(), (int) received.find ("\r\n\r\n"));
        const auto requestLine = head.upToFirstOccurrenceOf ("\r\n", false, false);

        Request request;
        request.method = requestLine.upToFirstOccurrenceOf (" ", false, false);
        request.target = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        request.headerText = head.fromFirstOccurrenceOf ("\r\n", false, false);

        Response response { 404, "not found" };
        {
            const std::lock_guard<std::mutex> guard (mutex);
            requests.push_back (request);
            const auto found = routes.find (request.target.upToFirstOccurrenceOf ("?", false, false));
            if (found != routes.end())
                response = found->second;
        }

        if (response.hang)
        {
            // Hold the connection open until the client gives up or the server stops.
            while (! stopping)
            {
                pollfd pfd { client, POLLIN, 0 };
                if (::poll (&pfd, 1, 20) > 0 && ::recv (client, buffer, sizeof (buffer), 0) <= 0)
                    return;
            }
            return;
        }

        const auto& body = response.body;
        juce::String headText;
        headText << "HTTP/1.1 " << response.status << " Status\r\n"
                 << "Content-Length: " << (int) body.size() << "\r\n"
                 << "Connection: close\r\n";
        for (const auto& line : response.extraHeaders)
            headText << line << "\r\n";
        headText << "\r\n";

        const auto all = headText.toStdString() + body;
        for (size_t sent = 0; sent < all.size();)
        {
            const auto n = ::send (client, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += (size_t) n;
        }

        ::shutdown (client, SHUT_WR);
        waitReadable (client, 200); // let the client read before the socket closes
    }

    const juce::String host;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptThread;

    mutable std::mutex mutex;
    std::map<juce::String, Response> routes;
    std::vector<Request> requests;
    std::vector<std::thread> connectionThreads;
};

} // namespace vessmor::test
