<%@ Language=VBScript %>
<%
Option Explicit
Dim rs, total, i
total = 0
%>
<html>
<head>
<title>Orders</title>
</head>
<body>
<table border="1">
<tr>
<th>Customer</th><th>Amount</th>
</tr>
<%
Set rs = GetOrders()
Do While Not rs.EOF
If rs("Amount") > 0 Then
total = total + rs("Amount")
%>
<tr>
<td><%= rs("Customer") %></td>
<td><%= FormatNumber(rs("Amount"), 2) %></td>
</tr>
<%
Else
Response.Write "<!-- skipped: " & rs("Customer") & " -->"
endif
rs.MoveNext
Loop
%>
</table>
<%
Select Case True
Case total > 1000
Response.Write "Big month"
Case Else
Response.Write "Quiet month"
End Select

Function FormatTotal(value)
' Two decimals, always
FormatTotal = FormatNumber(value, 2)
End Function
%>
<p>Total: <%= FormatTotal(total) %></p>
</body>
</html>
